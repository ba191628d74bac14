// A macro in a field type hides the field's lifetime from the manual form,
// which would move the field unchecked: `Cell<&'static dyn Display>` coerces
// to `Cell<&'x dyn Display>` by value, so a safe program could store a
// short borrow in a value kept at `'static`. The manual form refuses it; the
// default form, with the type written out, is checked by rustc.
use std::fmt::Display;
use tether_derive::Tetherable;

#[cfg(feature = "fault")]
macro_rules! ty {
    ($t:ty) => {
        $t
    };
}

#[cfg(feature = "fault")]
#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
pub struct Shown<'x> {
    pub c: ty!(std::cell::Cell<&'x dyn Display>), //~ ERROR @12 derive(Tetherable) cannot see inside a macro in a field type in manual-covariance mode: write the type out, or leave out prove_covariance_manually
}

#[cfg(not(feature = "fault"))]
#[derive(Tetherable)]
pub struct Shown<'x> {
    pub c: &'x dyn Display,
}

// The same through `RefCell<Box<dyn Display + 'x>>`, which coerces from
// `'static` by value too.
#[cfg(feature = "fault")]
#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
pub struct Boxed<'x> {
    pub c: ty!(std::cell::RefCell<Box<dyn Display + 'x>>), //~ ERROR @12 derive(Tetherable) cannot see inside a macro in a field type in manual-covariance mode: write the type out, or leave out prove_covariance_manually
}

#[cfg(not(feature = "fault"))]
#[derive(Tetherable)]
pub struct Boxed<'x> {
    pub c: Box<dyn Display + 'x>,
}

// A macro in a field type of an enum's variant, refused at the macro.
#[cfg(feature = "fault")]
#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
pub enum Variant<'x> {
    Text(&'x str),
    Cell { count: u8, c: ty!(std::cell::Cell<&'x dyn Display>) }, //~ ERROR @26 derive(Tetherable) cannot see inside a macro in a field type in manual-covariance mode: write the type out, or leave out prove_covariance_manually
}

#[cfg(not(feature = "fault"))]
#[derive(Tetherable)]
pub enum Variant<'x> {
    Text(&'x str),
    Cell { count: u8, c: &'x dyn Display },
}
