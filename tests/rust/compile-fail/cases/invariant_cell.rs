use std::cell::Cell;
use tether_derive::Tetherable;

#[derive(Tetherable)] //~ ERROR @10 lifetime may not live long enough
struct Shared<'x, T> {
    cell: Cell<&'x T>,
}
