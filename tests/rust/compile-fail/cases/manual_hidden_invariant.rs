use std::cell::Cell;
use tether_derive::Tetherable;

#[derive(Tetherable)] //~ ERROR @10 the trait bound `Cell<&'static u8>: Tetherable<'_>` is not satisfied
#[tether(prove_covariance_manually)]
struct Hidden<'x> {
    cells: Vec<Option<Cell<&'x u8>>>, //~ ERROR @12 the trait bound `Cell<&'static u8>: Tetherable<'_>` is not satisfied
}
