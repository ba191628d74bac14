use tether_derive::Tetherable;

#[derive(Tetherable)]
struct Two<'x, 'y>(&'x u8, &'y u8); //~ ERROR @11 derive(Tetherable) cannot have multiple lifetime parameters
