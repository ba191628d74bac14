// A builder's value can borrow the owner's target and static data, nothing
// else, and the builder cannot keep the target's borrow for itself.
use std::cell::RefCell;
use tether::Tethered;

pub fn stashes_its_argument() {
    let stash: RefCell<Option<&str>> = RefCell::new(None);
    let tether = Tethered::<&str, _>::new(String::from("text"), |text| {
        #[cfg(feature = "fault")]
        stash.replace(Some(text)); //~ ERROR E0521
        #[cfg(not(feature = "fault"))]
        stash.replace(Some("static"));
        text
    });
    assert_eq!((*tether.get(), *stash.borrow()), ("text", Some("static")));
}

pub fn returns_a_local_borrow() {
    let local = String::from("local");
    #[cfg(feature = "fault")]
    let tether = Tethered::<&str, _>::new(String::from("text"), |_| local.as_str()); //~ ERROR E0597
    #[cfg(not(feature = "fault"))]
    let tether = Tethered::<&str, _>::new(String::from("text"), |_| "static");
    assert_eq!(*tether.get(), "static");
    drop(local); //~ ERROR E0505
}

pub fn fails_with_a_borrow() {
    #[cfg(feature = "fault")]
    let failed = Tethered::<&str, _>::try_new(String::from("text"), |text| Err(text)); //~ ERROR lifetime may not live long enough
    #[cfg(not(feature = "fault"))]
    let failed = Tethered::<&str, _>::try_new(String::from("text"), |text| Err(text.len()));
    assert!(failed.is_err());
}
