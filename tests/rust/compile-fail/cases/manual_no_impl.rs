// error 13:10: the trait bound `RefCell<&'static u8>: Tetherable<'a>` is not satisfied
// error 16:13: the trait bound `RefCell<&'static u8>: Tetherable<'a>` is not satisfied
// error 13:10: the trait bound `&'static mut u8: Tetherable<'a>` is not satisfied
// error 17:13: the trait bound `&'static mut u8: Tetherable<'a>` is not satisfied
// error 13:10: the trait bound `*const &'static u8: Tetherable<'a>` is not satisfied
// error 18:14: the trait bound `*const &'static u8: Tetherable<'a>` is not satisfied
// error 13:10: the trait bound `fn(&'static u8): Tetherable<'a>` is not satisfied
// error 19:15: the trait bound `fn(&'static u8): Tetherable<'a>` is not satisfied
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
