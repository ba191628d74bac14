use std::cell::Cell;
use tether_derive::Tetherable;

#[derive(Tetherable)] //~ ERROR @10 the trait bound `Cell<&'static u8>: Tetherable<'a>` is not satisfied
#[tether(prove_covariance_manually)]
struct Shared<'x> {
    cell: Cell<&'x u8>, //~ ERROR @11 the trait bound `Cell<&'static u8>: Tetherable<'a>` is not satisfied
}
