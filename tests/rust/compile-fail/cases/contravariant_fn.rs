// error 4:10: lifetime may not live long enough
use tether_derive::Tetherable;

#[derive(Tetherable)]
struct Callback<'x>(fn(&'x u8));
