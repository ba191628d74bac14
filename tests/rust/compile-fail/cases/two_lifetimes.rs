// error 5:11: derive(Tetherable) cannot have multiple lifetime parameters
use tether_derive::Tetherable;

#[derive(Tetherable)]
struct Two<'x, 'y>(&'x u8, &'y u8);
