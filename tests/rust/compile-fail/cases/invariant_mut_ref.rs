// error 4:10: lifetime may not live long enough
use tether_derive::Tetherable;

#[derive(Tetherable)]
enum Slot<'x> {
    Filled(&'x mut &'x u8),
}
