use std::cell::Cell;
use tether_derive::Tetherable;

#[derive(Tetherable)] //~ ERROR @10 `Cell<&'static u8>` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
#[tether(prove_covariance_manually)]
struct Shared<'x> {
    cell: Cell<&'x u8>, //~ ERROR @11 `Cell<&'static u8>` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
}
