// error 5:10: lifetime may not live long enough
use std::cell::Cell;
use tether_derive::Tetherable;

#[derive(Tetherable)]
struct Shared<'x, T> {
    cell: Cell<&'x T>,
}
