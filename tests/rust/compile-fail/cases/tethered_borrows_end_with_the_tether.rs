// A borrow of a tether's value lives no longer than the tether.
use tether::Tethered;

pub fn borrow_escapes_its_block() {
    let word: &str;
    {
        let tether = Tethered::<&str, _>::new(String::from("word"), |text| text);
        word = *tether.get(); //~ ERROR E0597
        #[cfg(not(feature = "fault"))]
        assert_eq!(word, "word");
    }
    #[cfg(feature = "fault")]
    assert_eq!(word, "word");
}

pub fn value_is_not_static() {
    let tether = Tethered::<&str, _>::new(String::from("word"), |text| text);
    #[cfg(feature = "fault")]
    let word: &&'static str = tether.get(); //~ ERROR E0597
    #[cfg(not(feature = "fault"))]
    let word: &&str = tether.get();
    assert_eq!(*word, "word");
}
