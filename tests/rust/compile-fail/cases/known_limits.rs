// The derive's documented limits: each of these items gets an impl that
// rustc rejects, as the derive's documentation says.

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
