// `map` can make its new value only of the old one's borrows of the target
// and of static data: neither of a short-lived borrow smuggled through a
// first map, nor of a part of the old value it consumes.
use tether::Tethered;

pub fn twice_through_a_short_borrow() {
    let short = String::from("short");
    let short: &str = &short; //~ ERROR E0597
    let tether = Tethered::<&str, _>::new(String::from("text"), |text| text);
    #[cfg(feature = "fault")]
    let tether = tether.map::<&&str, _>(|_, _| &short); //~ ERROR E0597
    #[cfg(not(feature = "fault"))]
    let tether = tether.map::<&&str, _>(|_, _| &"static");
    let tether = tether.map::<&str, _>(|word, _| *word);
    assert_ne!(*tether.get(), short);
}

pub fn borrows_a_consumed_part() {
    let tether = Tethered::<(String, &str), _>::new(String::from("text"), |text| {
        (String::from("owned"), text)
    });
    #[cfg(feature = "fault")]
    let tether = tether.map::<&str, _>(|(owned, _), _| owned.as_str()); //~ ERROR E0515
    #[cfg(not(feature = "fault"))]
    let tether = tether.map::<&str, _>(|(_, text), _| text);
    assert_eq!(*tether.get(), "text");
}
