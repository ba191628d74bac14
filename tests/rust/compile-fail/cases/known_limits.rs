// error 11:10: the trait bound `T: Clone` is not satisfied
// error 21:12: struct takes 1 generic argument but 0 generic arguments were supplied
// error 27:28: use of undeclared lifetime name `'x`
// error 36:14: cannot find `mem` in `core`
// error 36:14: unresolved import `core`
// The derive's documented limits: each of these items gets an impl that
// rustc rejects, as the derive's documentation says.
use tether_derive::Tetherable;

// The where clause is not copied into the impl.
#[derive(Tetherable)]
pub struct WhereClause<'x, T>
where
    T: Clone,
{
    pub r: &'x T,
}

// Const parameters are left out.
#[derive(Tetherable)]
pub struct Const<'x, const N: usize> {
    pub r: &'x [u8; N],
}

// A bound naming the item's lifetime is copied as written.
#[derive(Tetherable)]
pub struct Outlives<'x, T: 'x> {
    pub r: &'x T,
}

// A local module named `core` hides the core library from the impl.
pub mod shadowed {
    mod core {}
    use tether_derive::Tetherable;

    #[derive(Tetherable)]
    pub struct LocalCore<'x> {
        pub r: &'x u8,
    }
}
