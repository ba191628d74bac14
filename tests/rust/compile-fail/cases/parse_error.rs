use tether_derive::Tetherable;

#[derive(Tetherable)]
struct S { a: u8 b: u8 } //~ ERROR @17 expected `,`, or `}`, found `b`
//~| ERROR @18 expected `,`
