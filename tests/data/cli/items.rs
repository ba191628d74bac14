//! Items for the expander: derives at the top level and inside modules,
//! other derives before and after, items that are not derived.
#![allow(dead_code)]

use tether_derive::Tetherable;

#[derive(Clone, Tetherable)]
#[derive(Debug)]
/// A generic struct without a lifetime.
pub struct Pair<A: Clone, B = ()>(A, B);

#[derive(Debug)]
struct NotDerived<'x>(&'x u8);

pub fn helper() -> usize {
    struct Hidden;
    0
}

pub mod outer {
    const LIMIT: [u8; 2] = [1, 2];

    pub(crate) mod inner {
        #[derive(tether_derive::Tetherable)]
        #[tether(prove_covariance_manually)]
        pub enum Value<'v, T> {
            Text { text: &'v str, extra: Option<T> },
            Number(u64),
        }
    }
}

#[derive(Tetherable)]
struct Constrained<T> where T: Tr<{ 1 }> {
    t: T,
}

#[derive(Tetherable)]
union Bits<'x> {
    a: &'x u8,
    b: usize,
}
