//! A `Tethered` with a `Box` owner, passed by value, built with
//! optimisations: the write through its value must be seen through its
//! owner, and the optimiser must not be told that the owner is the only
//! pointer to its target (`noalias`), as it is for a box in a plain field,
//! nor that the value's borrows are, as it is for a plain borrow.

use std::fs;
use std::path::Path;

use tether_compile_fail::{nested_cargo, repository_root, write_if_changed};

const PROGRAM: &str = r#"
use std::cell::Cell;
use tether::Tethered;

/// A borrow of the box's contents beside the box, as plain fields.
pub struct Plain {
    pub value: &'static Cell<u8>,
    pub owner: Box<Cell<u8>>,
}

#[inline(never)]
#[no_mangle]
pub fn tethered_by_value(tether: Tethered<&'static Cell<u8>, Box<Cell<u8>>>) -> u8 {
    tether.owner().set(10);
    tether.get().set(20);
    tether.owner().get()
}

#[inline(never)]
#[no_mangle]
pub fn plain_by_value(plain: Plain) -> u8 {
    plain.owner.set(10);
    plain.value.set(20);
    plain.owner.get()
}

/// Plain fields of a borrow that is only read, beside its box.
pub struct PlainBytes {
    pub value: &'static [u8; 4],
    pub owner: Box<[u8; 4]>,
}

#[inline(never)]
#[no_mangle]
pub fn tethered_bytes_by_value(tether: Tethered<&'static [u8; 4], Box<[u8; 4]>>) -> u8 {
    tether.get()[0] + tether.owner()[1]
}

#[inline(never)]
#[no_mangle]
pub fn plain_bytes_by_value(plain: PlainBytes) -> u8 {
    plain.value[0] + plain.owner[1]
}

fn main() {
    let tether = Tethered::new(Box::new(Cell::new(0)), |cell| cell);
    println!("{}", tethered_by_value(tether));
}
"#;

/// The parameter list of the function `name` in the LLVM IR `ir`.
fn parameters<'i>(ir: &'i str, name: &str) -> &'i str {
    let start = format!("@{name}(");
    let line = ir
        .lines()
        .find(|line| line.starts_with("define") && line.contains(&start))
        .unwrap_or_else(|| panic!("the IR defines no `{name}`"));
    let after = &line[line.find(&start).unwrap() + start.len()..];
    let mut depth = 0;
    let end = after
        .find(|c| {
            depth += match c {
                '(' => 1,
                ')' => -1,
                _ => 0,
            };
            depth < 0
        })
        .expect("the parameter list is closed");
    &after[..end]
}

#[test]
fn a_tethered_passed_by_value_is_not_noalias_in_release_mode() {
    let root = repository_root();
    let dir = root.join("target/compile-fail/release");
    let manifest = format!(
        "[package]\nname = \"tethered-release\"\nversion = \"0.0.0\"\nedition = \"2021\"\n\
         publish = false\n\n[dependencies]\ntether = {{ path = {:?} }}\n\n[workspace]\n",
        root.join("runtime").display().to_string()
    );
    write_if_changed(&dir.join("Cargo.toml"), &manifest);
    write_if_changed(&dir.join("src/main.rs"), PROGRAM);
    let target = root.join("target/compile-fail/target/release");
    let build = nested_cargo(&root, &dir)
        .args(["rustc", "--offline", "--quiet", "--release", "--"])
        .arg("--emit=llvm-ir,link")
        .output()
        .expect("cargo runs");
    assert!(
        build.status.success(),
        "the program did not build:\n{}",
        String::from_utf8_lossy(&build.stderr)
    );

    let run = std::process::Command::new(target.join("tethered-release"))
        .output()
        .expect("the program runs");
    assert_eq!(String::from_utf8_lossy(&run.stdout).trim(), "20");

    // A box or a read-only borrow as a plain field is `noalias`: the check
    // sees the attribute where it is.
    let ir = newest_ir(&target.join("deps"));
    for (tethered, plain) in [
        ("tethered_by_value", "plain_by_value"),
        ("tethered_bytes_by_value", "plain_bytes_by_value"),
    ] {
        let tethered = parameters(&ir, tethered);
        assert!(!tethered.contains("noalias"), "{tethered}");
        let plain = parameters(&ir, plain);
        assert!(plain.contains("noalias"), "{plain}");
    }
}

fn newest_ir(deps: &Path) -> String {
    let newest = fs::read_dir(deps)
        .expect("the build wrote its outputs")
        .flatten()
        .filter(|entry| {
            let name = entry.file_name();
            let name = name.to_string_lossy();
            name.starts_with("tethered_release-") && name.ends_with(".ll")
        })
        .max_by_key(|entry| entry.metadata().and_then(|m| m.modified()).ok())
        .expect("the build wrote LLVM IR");
    fs::read_to_string(newest.path()).expect("the IR is readable")
}
