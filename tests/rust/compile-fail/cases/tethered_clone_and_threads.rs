// A tether clones only with an owner whose clones share the target and a
// value cloneable at every lifetime, and it is `Send` only when both parts
// are.
use std::cell::Cell;
use std::rc::Rc;
use std::sync::Arc;
use tether::{Tetherable, Tethered};

#[cfg(feature = "fault")]
type Shared = Box<str>;
#[cfg(not(feature = "fault"))]
type Shared = Rc<str>;

pub fn clone_needs_a_shared_owner(tether: &Tethered<&'static str, Shared>) {
    drop(Tethered::clone(tether)); //~ ERROR E0277
}

/// Cloneable only at `'static`: its clone could keep a borrow as `'static`.
#[derive(Tetherable)]
pub struct Leaky<'x>(pub &'x str);

#[cfg(feature = "fault")]
impl Clone for Leaky<'static> {
    fn clone(&self) -> Self {
        Leaky(self.0)
    }
}
#[cfg(not(feature = "fault"))]
impl Clone for Leaky<'_> {
    fn clone(&self) -> Self {
        Leaky(self.0)
    }
}

pub fn clone_needs_clone_at_every_lifetime(tether: &Tethered<Leaky<'static>, Rc<str>>) {
    drop(Tethered::clone(tether)); //~ ERROR implementation of `Clone` is not general enough
}

fn send<T: Send>(_: T) {}

#[cfg(feature = "fault")]
type Borrowed = &'static Cell<u8>;
#[cfg(not(feature = "fault"))]
type Borrowed = &'static u8;

pub fn send_needs_a_sync_target(tether: Tethered<Borrowed, Box<Cell<u8>>>) {
    send(tether); //~ ERROR E0277
}

#[cfg(feature = "fault")]
type Counted = Rc<str>;
#[cfg(not(feature = "fault"))]
type Counted = Arc<str>;

pub fn send_needs_a_send_owner(tether: Tethered<&'static str, Counted>) {
    send(tether); //~ ERROR E0277
}
