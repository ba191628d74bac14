use std::cell::RefCell;
use tether_derive::Tetherable;

// Types that the runtime deliberately leaves without an impl.
#[derive(Tetherable)] //~ ERROR @10 the trait bound `&'static mut u8: Tetherable<'a>` is not satisfied
//~| ERROR @10 the trait bound `*const &'static u8: Tetherable<'a>` is not satisfied
//~| ERROR @10 the trait bound `RefCell<&'static u8>: Tetherable<'a>` is not satisfied
//~| ERROR @10 the trait bound `fn(&'static u8): Tetherable<'a>` is not satisfied
#[tether(prove_covariance_manually)]
struct Unconvertible<'x> {
    shared: RefCell<&'x u8>, //~ ERROR @13 the trait bound `RefCell<&'static u8>: Tetherable<'a>` is not satisfied
    unique: &'x mut u8, //~ ERROR @13 the trait bound `&'static mut u8: Tetherable<'a>` is not satisfied
    pointer: *const &'x u8, //~ ERROR @14 the trait bound `*const &'static u8: Tetherable<'a>` is not satisfied
    callback: fn(&'x u8), //~ ERROR @15 the trait bound `fn(&'static u8): Tetherable<'a>` is not satisfied
}
