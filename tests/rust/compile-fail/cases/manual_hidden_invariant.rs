// error 6:10: the trait bound `Cell<&'static u8>: Tetherable<'_>` is not satisfied
// error 9:12: the trait bound `Cell<&'static u8>: Tetherable<'_>` is not satisfied
use std::cell::Cell;
use tether_derive::Tetherable;

#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
struct Hidden<'x> {
    cells: Vec<Option<Cell<&'x u8>>>,
}
