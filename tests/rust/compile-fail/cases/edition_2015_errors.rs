// edition 2015
// error 9:11: derive(Tetherable) cannot have multiple lifetime parameters
// error 12:18: expected `,`
// error 12:17: expected `,`, or `}`, found `b`
#[macro_use]
extern crate tether_derive;

#[derive(Tetherable)]
struct Two<'x, 'y>(&'x u8, &'y u8);

#[derive(Tetherable)]
struct S { a: u8 b: u8 }
