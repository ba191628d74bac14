//! The manual form names every variant and field in its patterns; deprecated
//! ones raise no lint in code the user did not write.
#![deny(deprecated)]

use tether::Tetherable;

#[derive(Tetherable, Debug, PartialEq)]
#[tether(prove_covariance_manually)]
pub enum Event<'x, T> {
    #[deprecated(note = "use Named")]
    Positional(&'x str),
    Named {
        text: &'x str,
        #[deprecated]
        values: Vec<T>,
    },
}

#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
pub struct Record<'x> {
    #[deprecated]
    pub old: &'x str,
    pub new: u8,
}

#[test]
fn deprecated_members_convert() {
    let event: Event<'static, u8> = Event::Named {
        text: "t",
        values: vec![1],
    };
    let shorter: &Event<'_, u8> = event.transform();
    assert!(matches!(shorter, Event::Named { text: "t", .. }));
    let record = Record {
        new: 2,
        ..Record::from_text("old")
    };
    assert_eq!(record.transform_owned().new, 2);
}

impl<'x> Record<'x> {
    #[allow(deprecated)]
    fn from_text(text: &'x str) -> Self {
        Record { old: text, new: 0 }
    }
}
