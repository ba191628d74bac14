// A tether cannot be consumed or changed while its value is borrowed.
use tether::Tethered;

fn words() -> Tethered<Vec<&'static str>, String> {
    Tethered::new(String::from("a b"), |text| text.split(' ').collect())
}

pub fn into_owner() {
    let tether = words();
    let first = tether.get()[0];
    #[cfg(feature = "fault")]
    drop(tether.into_owner()); //~ ERROR E0505
    assert_eq!(first, "a");
    #[cfg(not(feature = "fault"))]
    drop(tether.into_owner());
}

pub fn map() {
    let tether = words();
    let first = tether.get()[0];
    #[cfg(feature = "fault")]
    let tether = tether.map::<&str, _>(|words, _| words[1]); //~ ERROR E0505
    assert_eq!(first, "a");
    #[cfg(not(feature = "fault"))]
    let tether = tether.map::<&str, _>(|words, _| words[1]);
    assert_eq!(*tether.get(), "b");
}

pub fn with_mut() {
    let mut tether = words();
    let first = tether.get()[0];
    #[cfg(feature = "fault")]
    tether.with_mut(|words, _| words.clear()); //~ ERROR E0502
    assert_eq!(first, "a");
    #[cfg(not(feature = "fault"))]
    tether.with_mut(|words, _| words.clear());
}
