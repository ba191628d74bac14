// An unsizing coercion does not get an invariant lifetime past the check:
// `transform` checks the item by reference.
use std::cell::RefCell;
use std::fmt::Display;
use tether_derive::Tetherable;

#[derive(Tetherable)] //~ ERROR lifetime may not live long enough
#[cfg(feature = "fault")]
pub struct Shown<'x>(RefCell<Box<dyn Display + 'x>>);

#[derive(Tetherable)]
#[cfg(not(feature = "fault"))]
pub struct Shown<'x>(Box<dyn Display + 'x>);
