#pragma once

//! The steps of the welcome flow, in order.
enum class WelcomeStep { loading, join, create, invite, project };
