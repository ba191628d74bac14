use tether_derive::Tetherable;

#[derive(Tetherable)] //~ ERROR @10 lifetime may not live long enough
struct Callback<'x>(fn(&'x u8));
