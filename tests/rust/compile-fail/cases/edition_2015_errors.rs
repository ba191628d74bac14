// edition 2015
// The derive's own errors read as themselves in an edition-2015 crate.
#[macro_use]
extern crate tether_derive;

#[derive(Tetherable)]
struct Two<'x, 'y>(&'x u8, &'y u8); //~ ERROR @11 derive(Tetherable) cannot have multiple lifetime parameters

#[derive(Tetherable)]
struct S { a: u8 b: u8 } //~ ERROR @17 expected `,`, or `}`, found `b`
//~| ERROR @18 expected `,`
