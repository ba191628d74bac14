use std::path::Component;
use tether_derive::Tetherable;

// A field of a type of another crate that has no impl, and that this crate
// cannot give one: the manual form asks for the impl; the default form,
// where the compiler checks the whole item, needs none.
#[derive(Tetherable)] //~ ERROR @10 `Component<'static>` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
#[cfg_attr(feature = "fault", tether(prove_covariance_manually))]
struct Parsed<'x> {
    name: &'x str,
    part: Component<'x>, //~ ERROR @11 `Component<'static>` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
}
