use std::marker::PhantomData;
use tether_derive::Tetherable;

#[derive(Tetherable)] //~ ERROR @10 lifetime may not live long enough
struct Marker<'x> {
    _marker: PhantomData<fn(&'x ())>,
}
