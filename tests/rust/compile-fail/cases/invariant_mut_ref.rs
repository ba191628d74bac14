use tether_derive::Tetherable;

#[derive(Tetherable)] //~ ERROR @10 lifetime may not live long enough
enum Slot<'x> {
    Filled(&'x mut &'x u8),
}
