// An associated type of `Self` hides the lifetime it is defined with.
use std::fmt::Display;
use tether_derive::Tetherable;

#[cfg(feature = "fault")]
pub trait Plain {
    type Assoc;
}

#[cfg(feature = "fault")]
impl<'x> Plain for Shown<'x> {
    type Assoc = std::cell::Cell<&'x dyn Display>;
}

#[cfg(feature = "fault")]
#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
pub struct Shown<'x> {
    pub c: <Self as Plain>::Assoc, //~ ERROR @12 derive(Tetherable) cannot see through an associated type in a field type in manual-covariance mode: write the type out, or leave out prove_covariance_manually
}

#[cfg(not(feature = "fault"))]
#[derive(Tetherable)]
pub struct Shown<'x> {
    pub c: &'x dyn Display,
}

// `Self` inside the qualified self type hides the lifetime as well.
#[cfg(feature = "fault")]
impl<'x> Plain for Vec<Listed<'x>> {
    type Assoc = std::cell::Cell<&'x dyn Display>;
}

#[cfg(feature = "fault")]
#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
pub struct Listed<'x> {
    pub c: <Vec<Self> as Plain>::Assoc, //~ ERROR @12 derive(Tetherable) cannot see through an associated type in a field type in manual-covariance mode: write the type out, or leave out prove_covariance_manually
}

#[cfg(not(feature = "fault"))]
#[derive(Tetherable)]
pub struct Listed<'x> {
    pub c: &'x dyn Display,
}

// A type alias hides such an associated type behind a plain path, so `Self`
// is refused wherever it stands in a manual-form field type.
#[cfg(feature = "fault")]
pub type Alias<X> = <Vec<X> as Plain>::Assoc;

#[cfg(feature = "fault")]
impl<'x> Plain for Vec<Aliased<'x>> {
    type Assoc = std::cell::Cell<&'x dyn Display>;
}

#[cfg(feature = "fault")]
#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
pub struct Aliased<'x> {
    pub c: Alias<Self>, //~ ERROR @18 derive(Tetherable) cannot see through `Self` in a field type in manual-covariance mode: write the type out, or leave out prove_covariance_manually
}

// Written out, the item's own type is converted through the impl itself.
#[cfg(not(feature = "fault"))]
#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
pub struct Aliased<'x> {
    pub name: &'x str,
    pub next: Option<Box<Aliased<'x>>>,
}
