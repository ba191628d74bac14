//! Items that derive `Tetherable` in a crate where the runtime is `tth`, not
//! `tether`: each form reaches it through `#[tether(crate = ..)]`, written as
//! a path, as an absolute path, as a string, through a re-export module and
//! through a macro's `$p:path` fragment.

use tth::Tetherable;

/// The runtime again, under a module of this crate.
pub mod reexport {
    pub use tth as runtime;
}

/// Covariant form.
#[derive(Tetherable, Debug, PartialEq)]
#[tether(crate = tth)]
pub struct Words<'x> {
    pub first: &'x str,
    pub rest: Vec<&'x str>,
}

/// Manual form, with a type parameter's bound on the runtime's trait.
#[derive(Tetherable, Debug, PartialEq)]
#[tether(crate = ::tth, prove_covariance_manually)]
pub enum Choice<'x, T> {
    Text(&'x str),
    Values(Vec<T>),
    Nothing,
}

/// Lifetime-free form, and a variant named `Output`, which names the
/// associated type through the trait.
#[derive(Tetherable, Debug, PartialEq)]
#[tether(crate = "tth")]
pub enum Plain<T> {
    Input(T),
    Output,
}

#[derive(Tetherable, Debug, PartialEq)]
#[tether(prove_covariance_manually)]
#[tether(crate = crate::reexport::runtime)]
pub struct ThroughModule<'x>(pub &'x [u8], pub u8);

macro_rules! derive_with_crate {
    ($root:path) => {
        #[derive(Tetherable, Debug, PartialEq)]
        #[tether(crate = $root)]
        pub struct FromMacro<'x>(pub &'x str);
    };
}

derive_with_crate!(tth);
