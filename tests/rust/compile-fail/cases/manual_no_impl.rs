use std::cell::RefCell;
use tether_derive::Tetherable;

// Types that the runtime deliberately leaves without an impl. (A `RefCell`
// has one for a lifetime-free content only; its borrow is refused later, by
// the borrow checker, as in manual_cell.rs.)
#[derive(Tetherable)] //~ ERROR @10 `&'static mut u8` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
//~| ERROR @10 `*const &'static u8` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
//~| ERROR @10 `fn(&'static u8)` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
#[tether(prove_covariance_manually)]
struct Unconvertible<'x> {
    shared: RefCell<&'x u8>,
    unique: &'x mut u8, //~ ERROR @13 `&'static mut u8` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
    pointer: *const &'x u8, //~ ERROR @14 `*const &'static u8` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
    callback: fn(&'x u8), //~ ERROR @15 `fn(&'static u8)` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime
}
