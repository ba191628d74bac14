// error 6:17: expected `,`, or `}`, found `b`
// error 6:18: expected `,`
use tether_derive::Tetherable;

#[derive(Tetherable)]
struct S { a: u8 b: u8 }
