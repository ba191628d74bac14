//! Items of an edition-2015 crate: `async`, `await`, `dyn` and `try` are
//! names there, in every position a name can take, in the three forms of
//! impl; the impls run in the tests below.

#![allow(bare_trait_objects, dead_code, non_camel_case_types)]

extern crate tether;

use tether::Tetherable;

pub trait try {}
impl try for u8 {}

#[derive(Tetherable, Clone, Debug, PartialEq)]
pub struct async<await: try = u8> {
    pub async: await,
    pub await: [u8; 2],
}

#[derive(Tetherable, Clone, Debug, PartialEq)]
pub enum dyn<'x, try> {
    await(&'x str),
    async { dyn: try },
}

#[derive(Tetherable, Clone, Debug, PartialEq)]
#[tether(prove_covariance_manually)]
pub enum manual<'x, dyn> {
    await(&'x dyn, Vec<dyn>),
    try { async: Option<dyn>, try: &'x async },
}

pub trait Shape {
    fn sides(&self) -> u8;
}
impl Shape for u8 {
    fn sides(&self) -> u8 {
        *self
    }
}

/// Bare trait objects, as edition 2015 writes them, in field types whose
/// lifetimes the manual form re-types.
#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
pub struct Drawing<'x> {
    pub shape: &'x (Shape + Sync + 'static),
    pub sides: Option<&'x (Shape + 'x)>,
}

pub struct Square(pub u8);
impl Shape for Square {
    fn sides(&self) -> u8 {
        self.0
    }
}
impl<'s> AsRef<Shape + 's> for Square {
    fn as_ref(&self) -> &(Shape + 's) {
        self
    }
}
impl<'s> From<Square> for Box<Shape + 's> {
    fn from(square: Square) -> Self {
        Box::new(square)
    }
}

/// Bare trait objects in predicates that name the item's lifetime, written
/// once higher-ranked; the item's lifetime is named like the impl's own.
#[derive(Tetherable)]
pub struct Framed<'a, T: AsRef<Shape + 'a>>
where
    Box<Shape + 'a>: From<T>,
{
    pub shape: &'a T,
}

#[cfg(test)]
mod tests {
    use super::*;

    /// `transform` and `transform_owned` keep the value, `make` gives it back.
    fn round_trip<T>(value: T)
    where
        T: for<'a> Tetherable<'a> + Clone + ::std::fmt::Debug + PartialEq,
        for<'a> <T as Tetherable<'a>>::Output: ::std::fmt::Debug,
    {
        assert_eq!(format!("{:?}", value.transform()), format!("{:?}", value));
        let owned = value.clone().transform_owned();
        // SAFETY: the value borrows only 'static data.
        let back = unsafe { <T as Tetherable>::make(owned) };
        assert_eq!(back, value);
    }

    #[test]
    fn keyword_names_of_2015_derive_and_run() {
        static ASYNC: async = async {
            async: 1,
            await: [2, 3],
        };
        round_trip(ASYNC.clone());
        round_trip(dyn::await::<u8>("a"));
        round_trip(dyn::async { dyn: 'd' });
        round_trip(manual::await(&7u16, vec![8]));
        static SQUARE: u8 = 4;
        let drawing = Drawing {
            shape: &SQUARE,
            sides: Some(&SQUARE),
        };
        assert_eq!(drawing.transform().shape.sides(), 4);
        let owned = drawing.transform_owned();
        // SAFETY: the value borrows only 'static data.
        let back = unsafe { Drawing::make(owned) };
        assert_eq!(back.sides.map(|shape| shape.sides()), Some(4));
        static FIVE: Square = Square(5);
        let framed = Framed { shape: &FIVE }.transform_owned();
        assert_eq!(framed.shape.as_ref().sides(), 5);
        round_trip(manual::try::<u16> {
            async: Some(9),
            try: &ASYNC,
        });
    }
}
