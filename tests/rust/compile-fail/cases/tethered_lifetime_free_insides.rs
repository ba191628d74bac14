// Cells and locks are values when what they hold is lifetime-free, as are
// atomics, errors and type ids; a lock of a borrow is refused.
use std::any::TypeId;
use std::cell::RefCell;
use std::error::Error;
use std::sync::atomic::AtomicU32;
use std::sync::Mutex;
use tether::Tethered;

#[cfg(feature = "fault")]
type Inside = &'static str;
#[cfg(not(feature = "fault"))]
type Inside = Vec<String>;

type Value = (Mutex<Inside>, RefCell<u8>, AtomicU32, TypeId, Box<dyn Error + Send + Sync>, &'static str);

pub fn name(tether: &Tethered<Value, String>) -> &str { //~ ERROR E0308
    tether.get().5 //~ ERROR E0599
}
