// The derive's documented limits: each of these items gets an impl that
// rustc rejects, as the derive's documentation says.
use tether_derive::Tetherable;

// The where clause is not copied into the impl.
#[derive(Tetherable)] //~ ERROR @10 the trait bound `T: Clone` is not satisfied
pub struct WhereClause<'x, T>
where
    T: Clone,
{
    pub r: &'x T,
}

// Const parameters are left out.
#[derive(Tetherable)]
pub struct Const<'x, const N: usize> { //~ ERROR @12 struct takes 1 generic argument but 0 generic arguments were supplied
    pub r: &'x [u8; N],
}

// A bound naming the item's lifetime is copied as written.
#[derive(Tetherable)]
pub struct Outlives<'x, T: 'x> { //~ ERROR @28 use of undeclared lifetime name `'x`
    pub r: &'x T,
}

// A local module named `core` hides the core library from the impl.
pub mod shadowed {
    mod core {}
    use tether_derive::Tetherable;

    #[derive(Tetherable)] //~ ERROR @14 unresolved import `core`
    //~| ERROR @14 cannot find `mem` in `core`
    pub struct LocalCore<'x> {
        pub r: &'x u8,
    }
}
