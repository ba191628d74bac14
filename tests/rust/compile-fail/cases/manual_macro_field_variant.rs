// A macro in a field type of an enum's variant, refused at the macro.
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
pub enum Shown<'x> {
    Text(&'x str),
    Cell { count: u8, c: ty!(std::cell::Cell<&'x dyn Display>) }, //~ ERROR @26 derive(Tetherable) cannot see inside a macro in a field type in manual-covariance mode: write the type out, or leave out prove_covariance_manually
}

#[cfg(not(feature = "fault"))]
#[derive(Tetherable)]
pub enum Shown<'x> {
    Text(&'x str),
    Cell { count: u8, c: &'x dyn Display },
}
