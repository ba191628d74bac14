// A tether compares, orders and hashes by its value only when the value
// does so at every lifetime: an impl for the type at `'static` alone could
// keep a borrow of the other value as `'static`.
use std::cmp::Ordering;
use std::collections::hash_map::DefaultHasher;
use std::hash::{Hash, Hasher};
use tether::{Tetherable, Tethered};

#[derive(Tetherable)]
#[cfg_attr(not(feature = "fault"), derive(PartialEq, Eq, PartialOrd, Ord, Hash))]
pub struct Leaky<'x>(pub &'x str);

#[cfg(feature = "fault")]
mod only_at_static {
    use super::Leaky;
    use std::cmp::Ordering;
    use std::hash::{Hash, Hasher};

    impl PartialEq for Leaky<'static> {
        fn eq(&self, other: &Self) -> bool {
            self.0 == other.0
        }
    }
    impl Eq for Leaky<'static> {}
    impl PartialOrd for Leaky<'static> {
        fn partial_cmp(&self, other: &Self) -> Option<Ordering> {
            Some(self.cmp(other))
        }
    }
    impl Ord for Leaky<'static> {
        fn cmp(&self, other: &Self) -> Ordering {
            self.0.cmp(other.0)
        }
    }
    impl Hash for Leaky<'static> {
        fn hash<H: Hasher>(&self, state: &mut H) {
            self.0.hash(state)
        }
    }
}

type Tether = Tethered<Leaky<'static>, String>;

pub fn equal(first: &Tether, second: &Tether) -> bool {
    first == second //~ ERROR E0369
}

pub fn total_equality(tether: &Tether) {
    fn is_eq<T: Eq>(_: &T) {}
    is_eq(tether) //~ ERROR implementation of `Eq` is not general enough
}

pub fn partial_order(first: &Tether, second: &Tether) -> Option<Ordering> {
    first.partial_cmp(second) //~ ERROR E0599
}

pub fn total_order(first: &Tether, second: &Tether) -> Ordering {
    first.cmp(second) //~ ERROR E0599
}

pub fn hash(tether: &Tether) -> u64 {
    let mut hasher = DefaultHasher::new();
    tether.hash(&mut hasher); //~ ERROR E0599
    hasher.finish()
}
