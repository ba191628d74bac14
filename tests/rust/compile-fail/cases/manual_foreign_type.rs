// error 8:10: `Component<'static>` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
// error 12:11: `Component<'static>` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
use std::path::Component;
use tether_derive::Tetherable;

// A field of a type that has no impl, and that this crate could not give
// one: rejected in the manual form...
#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
struct Manual<'x> {
    name: &'x str,
    part: Component<'x>,
}

// ...and accepted in the default form, where the compiler checks the item.
#[derive(Tetherable)]
struct Covariant<'x> {
    name: &'x str,
    part: Component<'x>,
}
