// A field reached through a bound or a where predicate that names the
// item's lifetime: a projection is invariant in its lifetime, so the impl,
// which now carries those predicates, is still refused. The twin with
// the same bounds and covariant fields is accepted.
use std::cell::Cell;
use tether_derive::Tetherable;

pub trait Project<'x> {
    type Out;
}

impl<'x> Project<'x> for u8 {
    type Out = &'x str;
}

#[derive(Tetherable)]
pub struct Covariant<'x, T: Project<'x> + 'x, U>
where
    U: Project<'x>,
{
    pub r: &'x str,
    pub t: T,
    pub u: U,
}

#[cfg(feature = "fault")]
#[derive(Tetherable)] //~ ERROR @10 lifetime may not live long enough
pub struct ThroughBound<'x, T: Project<'x>> {
    pub out: <T as Project<'x>>::Out,
}

#[cfg(feature = "fault")]
#[derive(Tetherable)] //~ ERROR @10 lifetime may not live long enough
pub struct ThroughWhere<'x, T>
where
    T: Project<'x>,
{
    pub out: T::Out,
}

#[cfg(feature = "fault")]
#[derive(Tetherable)] //~ ERROR @10 lifetime may not live long enough
pub struct InvariantWhere<'x, T>
where
    Cell<&'x T>: Sized,
{
    pub cell: Cell<&'x T>,
}
