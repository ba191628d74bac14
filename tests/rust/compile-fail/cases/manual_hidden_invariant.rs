// error 6:10: `Cell<&'static u8>` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
// error 9:12: `Cell<&'static u8>` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
use std::cell::Cell;
use tether_derive::Tetherable;

#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
struct Hidden<'x> {
    cells: Vec<Option<Cell<&'x u8>>>,
}
