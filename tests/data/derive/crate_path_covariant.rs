#[tether(crate = "::renamed :: tth",)]
struct Parsed<'x>(&'x str);
