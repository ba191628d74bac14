// error 13:10: `RefCell<&'static u8>` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
// error 16:13: `RefCell<&'static u8>` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
// error 13:10: `&'static mut u8` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
// error 17:13: `&'static mut u8` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
// error 13:10: `*const &'static u8` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
// error 18:14: `*const &'static u8` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
// error 13:10: `fn(&'static u8)` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
// error 19:15: `fn(&'static u8)` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
use std::cell::RefCell;
use tether_derive::Tetherable;

// Types that the runtime deliberately leaves without an impl.
#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
struct Unconvertible<'x> {
    shared: RefCell<&'x u8>,
    unique: &'x mut u8,
    pointer: *const &'x u8,
    callback: fn(&'x u8),
}
