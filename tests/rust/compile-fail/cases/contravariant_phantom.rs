// error 5:10: lifetime may not live long enough
use std::marker::PhantomData;
use tether_derive::Tetherable;

#[derive(Tetherable)]
struct Marker<'x> {
    _marker: PhantomData<fn(&'x ())>,
}
