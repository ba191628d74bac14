// `with_mut` can store into the value only its parts, the target's borrows
// and static data, never a borrow of the value itself, and hand back nothing
// that borrows.
use tether::{Tetherable, Tethered};

fn words() -> Tethered<Vec<&'static str>, String> {
    Tethered::new(String::from("a b"), |text| text.split(' ').collect())
}

pub fn pushes_an_outside_borrow() {
    let mut tether = words();
    let outside = String::from("outside");
    #[cfg(feature = "fault")]
    tether.with_mut(|words, _| words.push(&outside)); //~ ERROR E0597
    #[cfg(not(feature = "fault"))]
    tether.with_mut(|words, text| words.push(&text[..1]));
    drop(outside); //~ ERROR E0505
    assert_eq!(tether.get().len(), 3);
}

pub fn returns_an_inner_borrow() {
    let mut tether = words();
    #[cfg(feature = "fault")]
    let first: &str = tether.with_mut(|words, _| words[0]); //~ ERROR lifetime may not live long enough
    #[cfg(not(feature = "fault"))]
    let first: String = tether.with_mut(|words, _| words[0].to_string());
    assert_eq!(first, "a");
}

pub fn returns_a_target_borrow() {
    let mut tether = words();
    #[cfg(feature = "fault")]
    let text: &str = tether.with_mut(|_, text| text); //~ ERROR lifetime may not live long enough
    #[cfg(not(feature = "fault"))]
    let text: String = tether.with_mut(|_, text| text.to_string());
    drop(tether);
    assert_eq!(text, "a b");
}

pub fn swaps_values_of_two_tethers() {
    let mut first = words();
    let mut second = words();
    first.with_mut(|first, _| {
        second.with_mut(|second, _| {
            #[cfg(feature = "fault")]
            core::mem::swap(first, second); //~ ERROR E0521
            #[cfg(not(feature = "fault"))]
            core::mem::swap(&mut first[0], &mut "static");
            let _ = second;
        })
    });
}

#[derive(Tetherable)]
struct Document<'x> {
    own: String,
    words: Vec<&'x str>,
}

pub fn stores_a_borrow_of_its_own_part() {
    let mut tether = Tethered::<Document, _>::new(String::from("text"), |_| Document {
        own: String::from("own"),
        words: Vec::new(),
    });
    #[cfg(feature = "fault")]
    tether.with_mut(|document, _| document.words.push(document.own.as_str())); //~ ERROR lifetime may not live long enough
    #[cfg(not(feature = "fault"))]
    tether.with_mut(|document, text| document.words.push(text));
    // Were the borrow of `own` stored, this would leave it dangling.
    tether.with_mut(|document, _| document.own = String::new());
    assert_eq!(tether.get().words, ["text"]);
}
