// error 6:10: the trait bound `Cell<&'static u8>: Tetherable<'a>` is not satisfied
// error 9:11: the trait bound `Cell<&'static u8>: Tetherable<'a>` is not satisfied
use std::cell::Cell;
use tether_derive::Tetherable;

#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
struct Shared<'x> {
    cell: Cell<&'x u8>,
}
