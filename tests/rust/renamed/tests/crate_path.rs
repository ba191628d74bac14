use tether_renamed::*;
use tth::{Tetherable, Tethered};

fn words(text: &str) -> Words<'_> {
    let mut parts = text.split(' ');
    Words {
        first: parts.next().unwrap_or(""),
        rest: parts.collect(),
    }
}

#[test]
fn each_form_reaches_the_renamed_runtime() {
    let document = Tethered::<Words<'static>, String>::new(String::from("a b c"), words);
    assert_eq!(
        document.get(),
        &Words {
            first: "a",
            rest: vec!["b", "c"]
        }
    );

    let text = String::from("short");
    let choice: Choice<'static, u8> = Choice::Values(vec![1, 2]);
    let shorter: Choice<'_, u8> = choice.transform_owned();
    assert_eq!(shorter, Choice::Values(vec![1, 2]));
    let borrowed: &Choice<'_, u8> = &Choice::Text(&text);
    assert_eq!(borrowed, &Choice::Text("short"));

    let plain = Plain::Input(3u8);
    assert_eq!(plain.transform(), &Plain::Input(3));
    assert_eq!(Plain::<u8>::Output.transform_owned(), Plain::Output);

    let bytes: ThroughModule<'static> = ThroughModule(b"xy", 7);
    let viewed: &ThroughModule<'_> = bytes.transform();
    assert_eq!(viewed, &ThroughModule(b"xy", 7));

    let from_macro = Tethered::<FromMacro<'static>, String>::new(text.clone(), |s| FromMacro(s));
    assert_eq!(from_macro.get().0, "short");
}
