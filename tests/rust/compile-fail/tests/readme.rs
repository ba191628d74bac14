//! The README's example, taken from the README itself: its `Cargo.toml` and
//! `src/main.rs` make a crate of their own, beside a `tether-derive` that is
//! this repository, as the README tells a new user to lay them out; the crate
//! must build, run and print what the README says it prints.

use std::collections::hash_map::DefaultHasher;
use std::fs;
use std::hash::{Hash, Hasher};
use std::path::{Path, PathBuf};

use tether_compile_fail::{nested_cargo, repository_root, write_if_changed};

/// The text of the first fenced block of `language` after `from` in `text`.
fn block<'t>(text: &'t str, from: &str, language: &str) -> &'t str {
    let start = text
        .find(from)
        .unwrap_or_else(|| panic!("README has no `{from}`"));
    let fence = format!("```{language}\n");
    let rest = &text[start..];
    let open = rest
        .find(&fence)
        .unwrap_or_else(|| panic!("README has no {language} block after `{from}`"));
    let body = &rest[open + fence.len()..];
    &body[..body.find("```\n").expect("the block is closed")]
}

/// The first `quoted` text after `from` in `text`.
fn quoted<'t>(text: &'t str, from: &str) -> &'t str {
    let start = text
        .find(from)
        .unwrap_or_else(|| panic!("README has no `{from}`"));
    let rest = &text[start + from.len()..];
    let open = rest.find('`').expect("an opening backtick") + 1;
    &rest[open..open + rest[open..].find('`').expect("a closing backtick")]
}

/// A directory outside the repository, so that cargo sees the crate as a
/// user's and not as part of this workspace; the same for every run, so that
/// builds are incremental.
fn user_directory(root: &Path) -> PathBuf {
    let mut hasher = DefaultHasher::new();
    root.hash(&mut hasher);
    std::env::temp_dir().join(format!("tether-readme-{:016x}", hasher.finish()))
}

#[test]
fn readme_example_builds_and_runs_as_a_users_crate() {
    let root = repository_root();
    let readme = fs::read_to_string(root.join("README.md")).expect("README.md is readable");
    let base = user_directory(&root);
    let clone = base.join("tether-derive");
    if fs::read_link(&clone).ok().as_deref() != Some(root.as_path()) {
        fs::create_dir_all(&base).expect("the user directory can be made");
        let _ = fs::remove_file(&clone);
        std::os::unix::fs::symlink(&root, &clone).expect("the clone can be linked");
    }
    let app = base.join("hello-tether");
    write_if_changed(
        &app.join("Cargo.toml"),
        block(&readme, "## Using it", "toml"),
    );
    write_if_changed(
        &app.join("src/main.rs"),
        block(&readme, "## Using it", "rust"),
    );

    let output = nested_cargo(&root, &app)
        .args(["run", "--offline", "--quiet"])
        .output()
        .expect("cargo runs");
    assert!(
        output.status.success(),
        "the README's example failed:\n{}",
        String::from_utf8_lossy(&output.stderr)
    );
    assert_eq!(
        String::from_utf8_lossy(&output.stdout).trim_end(),
        quoted(&readme, "`cargo run` prints"),
        "the README's example printed something else than the README says"
    );
}
