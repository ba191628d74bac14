//! The compile-fail runner. Each file under `cases/` is the whole source of a
//! crate that must be rejected. The errors that rustc must report are
//! written next to the line they are about, in rustc's own style:
//!
//! ```text
//! struct Two<'x, 'y>(&'x u8); //~ ERROR cannot have multiple lifetime parameters
//! let word: &&'static str = tether.get();
//! //~^ ERROR E0597
//! //~| ERROR @5 some other error on the same line, at column 5
//! //~? ERROR an error with no position in this file
//! ```
//!
//! `//~` names its own line, `//~^` the line above (one `^` per line), `//~|`
//! the line of the annotation before it, `//~?` no line. An expectation is
//! an error code (`E0597`), matched exactly, or a part of the message; `@N`
//! before it requires column N as well. Every distinct error that rustc
//! reports for the case must be expected by one annotation, and every
//! annotation must be met.
//!
//! A line `// edition YEAR` builds the case in that edition (2021
//! otherwise).
//!
//! A case whose source uses `#[cfg(feature = "fault")]` also has an accepted
//! twin: the same source built without that feature, which must compile. The
//! feature switches on the fault, so that the two differ only in it.
//!
//! All cases and twins are built by one `cargo build --keep-going
//! --message-format=json` in a workspace generated under
//! `target/compile-fail/`. Run with `cargo test --offline -p
//! tether-compile-fail`; with `TETHER_UPDATE_COMPILE_FAIL=1` the test writes
//! the reported errors into the cases' annotations instead (review the diff).
//!
//! The crate also builds the README's example as a user's crate of its own
//! (`tests/readme.rs`).

pub mod json;

use std::collections::{BTreeMap, BTreeSet};
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;

/// The environment variable that makes the test rewrite the annotations.
pub const UPDATE_VARIABLE: &str = "TETHER_UPDATE_COMPILE_FAIL";

/// An error that rustc reported: its line and column in the case's file
/// (none when its primary span is elsewhere), code and message.
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub struct Reported {
    pub line: Option<usize>,
    pub column: usize,
    pub code: Option<String>,
    pub message: String,
}

/// One annotation: the line it is about (none for `//~?`), an optional
/// column, and an error code or a part of the message.
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Expected {
    pub line: Option<usize>,
    pub column: Option<usize>,
    pub pattern: String,
}

impl Expected {
    fn is_code(&self) -> bool {
        let bytes = self.pattern.as_bytes();
        bytes.len() == 5 && bytes[0] == b'E' && bytes[1..].iter().all(u8::is_ascii_digit)
    }

    fn matches(&self, error: &Reported) -> bool {
        let text_matches = if self.is_code() {
            error.code.as_deref() == Some(self.pattern.as_str())
        } else {
            error.message.contains(&self.pattern)
        };
        text_matches
            && self.line == error.line
            && self.column.is_none_or(|column| column == error.column)
    }
}

pub struct Case {
    pub name: String,
    pub path: PathBuf,
    pub source: String,
    pub edition: String,
    pub expected: Vec<Expected>,
    /// Whether the case has an accepted twin, built without its fault.
    pub has_twin: bool,
}

impl Case {
    pub fn twin_name(&self) -> String {
        format!("{}_accepted", self.name)
    }
}

const FAULT_FEATURE: &str = "feature = \"fault\"";

pub fn repository_root() -> PathBuf {
    Path::new(env!("CARGO_MANIFEST_DIR"))
        .join("../../..")
        .canonicalize()
        .expect("repository root exists")
}

/// Every case under `dir`, in name order.
pub fn read_cases(dir: &Path) -> Vec<Case> {
    let mut paths: Vec<PathBuf> = fs::read_dir(dir)
        .unwrap_or_else(|e| panic!("cannot read {}: {e}", dir.display()))
        .map(|entry| entry.expect("readable directory entry").path())
        .filter(|path| path.extension().is_some_and(|e| e == "rs"))
        .collect();
    paths.sort();
    paths.iter().map(|path| read_case(path)).collect()
}

fn read_case(path: &Path) -> Case {
    let source =
        fs::read_to_string(path).unwrap_or_else(|e| panic!("cannot read {}: {e}", path.display()));
    let name = path
        .file_stem()
        .expect("case file has a name")
        .to_string_lossy()
        .replace('-', "_");
    let expected = parse_annotations(&source)
        .unwrap_or_else(|(line, problem)| panic!("{}:{line}: {problem}", path.display()));
    assert!(
        !expected.is_empty(),
        "{}: a case must expect at least one error",
        path.display()
    );
    let edition = source
        .lines()
        .find_map(|line| line.strip_prefix("// edition "))
        .unwrap_or("2021")
        .to_string();
    Case {
        name,
        path: path.to_path_buf(),
        has_twin: source.contains(FAULT_FEATURE),
        edition,
        source,
        expected,
    }
}

/// The annotations of `source`, or the line and the problem of a bad one.
pub fn parse_annotations(source: &str) -> Result<Vec<Expected>, (usize, String)> {
    let mut expected: Vec<Expected> = Vec::new();
    for (index, text) in source.lines().enumerate() {
        let number = index + 1;
        let Some(at) = text.find("//~") else {
            continue;
        };
        let rest = &text[at + 3..];
        let (line, rest) = if let Some(rest) = rest.strip_prefix('?') {
            (None, rest)
        } else if let Some(rest) = rest.strip_prefix('|') {
            let previous = expected
                .last()
                .ok_or((number, "`//~|` follows no annotation".to_string()))?;
            (previous.line, rest)
        } else {
            let carets = rest.len() - rest.trim_start_matches('^').len();
            let line = number
                .checked_sub(carets)
                .filter(|&line| line > 0)
                .ok_or((number, "`//~^` points above the file".to_string()))?;
            (Some(line), &rest[carets..])
        };
        let rest = rest
            .trim_start()
            .strip_prefix("ERROR")
            .ok_or((number, "expected `ERROR` after `//~`".to_string()))?
            .trim();
        let (column, pattern) = match rest.strip_prefix('@') {
            Some(after) => {
                let (column, pattern) = after.split_once(' ').unwrap_or((after, ""));
                let column = column
                    .parse()
                    .map_err(|_| (number, format!("bad column `@{column}`")))?;
                (Some(column), pattern.trim())
            }
            None => (None, rest),
        };
        if pattern.is_empty() {
            return Err((
                number,
                "an annotation needs a code or a message".to_string(),
            ));
        }
        expected.push(Expected {
            line,
            column,
            pattern: pattern.to_string(),
        });
    }
    Ok(expected)
}

/// What rustc reported for one case or twin: its distinct errors, and
/// whether its crate was built.
#[derive(Default)]
pub struct Outcome {
    pub errors: BTreeSet<Reported>,
    pub built: bool,
}

/// Pairs each annotation with a distinct reported error on its line, the
/// annotations with a message before those with a code, so that a code does
/// not take the error a message was written for. Returns the annotations
/// met by none, and the errors that none expects.
pub fn unmatched<'c>(
    expected: &'c [Expected],
    errors: &'c BTreeSet<Reported>,
) -> (Vec<&'c Expected>, Vec<&'c Reported>) {
    let mut order: Vec<&Expected> = expected.iter().collect();
    order.sort_by_key(|annotation| annotation.is_code());
    let mut left: Vec<&Reported> = errors.iter().collect();
    let mut missing = Vec::new();
    for annotation in order {
        match left.iter().position(|error| annotation.matches(error)) {
            Some(at) => {
                left.remove(at);
            }
            None => missing.push(annotation),
        }
    }
    (missing, left)
}

/// Builds every case and twin in one cargo invocation; returns the outcome
/// of each, by crate name.
pub fn build_cases(root: &Path, cases: &[Case]) -> BTreeMap<String, Outcome> {
    let workspace = root.join("target/compile-fail/cases");
    write_workspace(root, &workspace, cases);
    let output = nested_cargo(root, &workspace)
        .args([
            "build",
            "--offline",
            "--keep-going",
            "--message-format=json",
        ])
        .output()
        .expect("cargo runs");
    let stdout = String::from_utf8_lossy(&output.stdout);
    let mut outcomes: BTreeMap<String, Outcome> = BTreeMap::new();
    for case in cases {
        outcomes.insert(case.name.clone(), Outcome::default());
        if case.has_twin {
            outcomes.insert(case.twin_name(), Outcome::default());
        }
    }
    for line in stdout.lines().filter(|line| line.starts_with('{')) {
        let message =
            json::parse(line).unwrap_or_else(|e| panic!("cargo printed bad JSON ({e}): {line}"));
        let Some(outcome) = message
            .get("target")
            .get("name")
            .as_str()
            .and_then(|name| outcomes.get_mut(name))
        else {
            continue;
        };
        match message.get("reason").as_str() {
            Some("compiler-artifact") => outcome.built = true,
            Some("compiler-message") => {
                if let Some(error) = error_of(message.get("message"), &message) {
                    outcome.errors.insert(error);
                }
            }
            _ => {}
        }
    }
    if outcomes.values().all(|outcome| outcome.errors.is_empty()) {
        panic!(
            "cargo reported no errors at all:\n{}",
            String::from_utf8_lossy(&output.stderr)
        );
    }
    outcomes
}

/// The source of `case` with its annotations replaced by the `errors`
/// reported for it. An annotation that matched an error keeps its text; a
/// new one gives the error's code, or its message when it has none.
pub fn annotated(case: &Case, errors: &BTreeSet<Reported>) -> String {
    let mut kept: Vec<(&Reported, String)> = Vec::new();
    let mut left: Vec<&Reported> = errors.iter().collect();
    let mut order: Vec<&Expected> = case.expected.iter().collect();
    order.sort_by_key(|annotation| annotation.is_code());
    for annotation in order {
        if let Some(at) = left.iter().position(|error| annotation.matches(error)) {
            let text = match annotation.column {
                Some(column) => format!("@{column} {}", annotation.pattern),
                None => annotation.pattern.clone(),
            };
            kept.push((left.remove(at), text));
        }
    }
    kept.extend(left.into_iter().map(|error| {
        (
            error,
            error.code.clone().unwrap_or_else(|| error.message.clone()),
        )
    }));
    kept.sort();
    let on_line = |line: Option<usize>| kept.iter().filter(move |(error, _)| error.line == line);
    let mut out = String::new();
    for (index, text) in case.source.lines().enumerate() {
        if text.trim_start().starts_with("//~") {
            continue;
        }
        let code = text.find("//~").map_or(text, |at| text[..at].trim_end());
        let indent = &code[..code.len() - code.trim_start().len()];
        out.push_str(code);
        for (count, (_, annotation)) in on_line(Some(index + 1)).enumerate() {
            if count == 0 {
                out.push_str(&format!(" //~ ERROR {annotation}"));
            } else {
                out.push_str(&format!("\n{indent}//~| ERROR {annotation}"));
            }
        }
        out.push('\n');
    }
    for (_, annotation) in on_line(None) {
        out.push_str(&format!("//~? ERROR {annotation}\n"));
    }
    out
}

/// A cargo command run in `dir`, building into one target directory shared
/// by every crate that the tests build this way, so that the plug-in is
/// compiled once for all of them.
pub fn nested_cargo(root: &Path, dir: &Path) -> Command {
    let mut command = Command::new(std::env::var("CARGO").unwrap_or_else(|_| "cargo".into()));
    command
        .current_dir(dir)
        .env("CARGO_TARGET_DIR", root.join("target/compile-fail/target"))
        .env_remove("CARGO_BUILD_TARGET_DIR");
    command
}

/// A rustc error with its primary position; None for anything else. A
/// position outside the case's own file counts as none.
fn error_of(diagnostic: &json::Json, cargo_message: &json::Json) -> Option<Reported> {
    let crate_name = cargo_message.get("target").get("name").as_str()?;
    let own_file = format!("{crate_name}/src/lib.rs");
    let message = diagnostic.get("message").as_str()?;
    if diagnostic.get("level").as_str() != Some("error") || message.starts_with("aborting due to") {
        return None;
    }
    let primary = diagnostic
        .get("spans")
        .as_array()
        .iter()
        .find(|span| span.get("is_primary") == &json::Json::Bool(true))
        .filter(|span| {
            let file = span.get("file_name").as_str();
            file == Some("src/lib.rs") || file == Some(own_file.as_str())
        });
    let position = |key| primary.and_then(|span| span.get(key).as_u64()).unwrap_or(0) as usize;
    Some(Reported {
        line: primary.map(|_| position("line_start")),
        column: position("column_start"),
        code: diagnostic
            .get("code")
            .get("code")
            .as_str()
            .map(str::to_string),
        message: message.to_string(),
    })
}

/// One crate per case and per twin, writing only files whose contents
/// change so that cargo rebuilds only what changed. A case's crate has its
/// fault on; its twin, the same source, has it off.
fn write_workspace(root: &Path, workspace: &Path, cases: &[Case]) {
    let mut crates: Vec<(String, &Case, bool)> = Vec::new();
    for case in cases {
        crates.push((case.name.clone(), case, true));
        if case.has_twin {
            crates.push((case.twin_name(), case, false));
        }
    }
    let members: Vec<String> = crates
        .iter()
        .map(|(name, ..)| format!("{name:?}"))
        .collect();
    write_if_changed(
        &workspace.join("Cargo.toml"),
        &format!(
            "[workspace]\nmembers = [{}]\nresolver = \"2\"\n",
            members.join(", ")
        ),
    );
    let tether = root.join("runtime");
    for (name, case, fault) in &crates {
        let manifest = format!(
            "[package]\nname = {name:?}\nversion = \"0.0.0\"\nedition = {:?}\npublish = false\n\n\
             [dependencies]\ntether = {{ path = {:?} }}\ntether-derive = {{ path = {:?} }}\n\n\
             [features]\ndefault = [{}]\nfault = []\n",
            case.edition,
            tether.display().to_string(),
            root.display().to_string(),
            if *fault { "\"fault\"" } else { "" },
        );
        let dir = workspace.join(name);
        write_if_changed(&dir.join("Cargo.toml"), &manifest);
        write_if_changed(&dir.join("src/lib.rs"), &case.source);
    }
    let names: BTreeSet<&str> = crates.iter().map(|(name, ..)| name.as_str()).collect();
    for entry in fs::read_dir(workspace)
        .expect("workspace directory exists")
        .flatten()
    {
        let stale =
            entry.path().is_dir() && !names.contains(entry.file_name().to_string_lossy().as_ref());
        if stale {
            let _ = fs::remove_dir_all(entry.path());
        }
    }
}

pub fn write_if_changed(path: &Path, contents: &str) {
    if fs::read_to_string(path).is_ok_and(|old| old == contents) {
        return;
    }
    fs::create_dir_all(path.parent().expect("file has a directory"))
        .expect("directory can be created");
    fs::write(path, contents).unwrap_or_else(|e| panic!("cannot write {}: {e}", path.display()));
}
