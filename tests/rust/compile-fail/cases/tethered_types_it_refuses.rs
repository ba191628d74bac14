// The types a tether refuses: a value whose lifetime is invariant (a cell of
// a borrow fails the bound that its content be lifetime-free, in the borrow
// checker), an owner that is not known to keep its target in place (a `Cow`
// of a sized type holds its owned value inline), or one that borrows.
use std::borrow::Cow;
use std::cell::Cell;
use tether::Tethered;

#[cfg(feature = "fault")]
type Value = Cell<&'static str>;
#[cfg(not(feature = "fault"))]
type Value = &'static str;

pub fn invariant_value(tether: Tethered<Value, String>) -> Tethered<Value, String> { //~ ERROR E0308
    tether
}

#[cfg(feature = "fault")]
type Owner = Cow<'static, u32>;
#[cfg(not(feature = "fault"))]
type Owner = Cow<'static, str>;

pub fn unstable_owner(tether: Tethered<&'static str, Owner>) -> Tethered<&'static str, Owner> { //~ ERROR E0277
    tether
}

#[cfg(feature = "fault")]
pub fn borrowed_owner<'x>(bytes: &'x [u8]) -> usize {
    Tethered::<&[u8], _>::new(bytes, |bytes| bytes).get().len() //~ ERROR E0521
}
#[cfg(not(feature = "fault"))]
pub fn borrowed_owner(bytes: &'static [u8]) -> usize {
    Tethered::<&[u8], _>::new(bytes, |bytes| bytes).get().len()
}
