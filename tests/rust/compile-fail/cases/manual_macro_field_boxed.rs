// The same through `RefCell<Box<dyn Display + 'x>>`, which coerces from
// `'static` by value too.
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
    pub c: ty!(std::cell::RefCell<Box<dyn Display + 'x>>), //~ ERROR @12 derive(Tetherable) cannot see inside a macro in a field type in manual-covariance mode: write the type out, or leave out prove_covariance_manually
}

#[cfg(not(feature = "fault"))]
#[derive(Tetherable)]
pub struct Shown<'x> {
    pub c: Box<dyn Display + 'x>,
}
