// An associated type of a type parameter, bound to one that names the item's
// lifetime, hides that lifetime.
use std::fmt::Display;
use tether_derive::Tetherable;

#[cfg(feature = "fault")]
pub trait Tr<'x> {
    type Assoc;
}

#[cfg(feature = "fault")]
#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
pub struct Shown<'x, T: Tr<'x, Assoc = std::cell::Cell<&'x dyn Display>>> {
    pub text: &'x str,
    pub c: T::Assoc, //~ ERROR @12 derive(Tetherable) cannot see through an associated type in a field type in manual-covariance mode: write the type out, or leave out prove_covariance_manually
}

#[cfg(not(feature = "fault"))]
#[derive(Tetherable)]
pub struct Shown<'x, T> {
    pub text: &'x str,
    pub c: &'x dyn Display,
    pub t: T,
}
