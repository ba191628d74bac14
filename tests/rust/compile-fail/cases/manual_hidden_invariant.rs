use std::cell::Cell;
use tether_derive::Tetherable;

#[derive(Tetherable)] //~ ERROR lifetime may not live long enough
//~| ERROR E0308
#[tether(prove_covariance_manually)]
struct Hidden<'x> {
    cells: Vec<Option<Cell<&'x u8>>>,
}
